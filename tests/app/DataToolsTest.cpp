// The data inspector panel and the checksum command on real document pages: following the caret,
// writing typed values through the history, refusals, read-only pages, and checksums of a
// selection with an unsaved edit inside.
#include "MainWindowFixture.h"

#include "app/IPageData.h"
#include "app/TChecksumDialog.h"
#include "app/TDataInspectorPanel.h"
#include "app/TPageFrameAdapter.h"
#include "app/uDataFrame.h"
#include "tests/support/MemoryStream.h"
#include "view/TKvHexView.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace
{

using enum TInspectorField;
using TBytes = std::vector<uint8_t>;

// Runs the whole main window with TPageFrameAdapter pages, so a typed value goes from the panel
// through the page's edit history and is read back through PageData(). The caret belongs to the
// page: tests move it there and call Refresh() before they read a field, while Commit() is also
// tried straight after a move.
class DataToolsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, because CreateWindow then replaces its window with one
        // whose factory makes TPageFrameAdapter pages.
        MainWindowFixture::SetUp();
        // Fixed to a point so that texts such as "1.5" read and print the same under any locale.
        SetDecimalSeparator(u'.');
        CreateWindow([] { return std::make_unique<TPageFrameAdapter>(); });
    }
    void TearDown() override
    {
        // Clears the separator chosen in SetUp, so that tests run later do not inherit it.
        SetDecimalSeparator(0);
        MainWindowFixture::TearDown();
    }

    // Opens a file of AContents and puts the caret on AAddress.
    IHexEditorPage& OpenWith(const TBytes& AContents, int64_t AAddress, const QString& AName = "data.bin")
    {
        const QString path = Dir.filePath(AName);
        QFile file(path);
        // EXPECT rather than ASSERT: the ASSERT macros return without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(AContents.data()), qint64(AContents.size()));
        // Closed before the window opens the path, so that all the bytes are on disk by then.
        file.close();
        Window->OpenDocument(path);
        // The reference is to the window's own page and must not be used once that page is closed.
        IHexEditorPage& page = *Window->ActiveFrame();
        page.FocusOnAddress(AAddress);
        Panel().Refresh();
        return page;
    }
    TDataInspectorPanel& Panel() { return *Window->DataInspector(); }
    QString Shown(TInspectorField AField) { return Panel().Field(AField)->text(); }
    // Reads through the page, so unsaved edits are included. The buffer is cut to the count
    // ReadShown returns, which makes a short read fail a comparison by its size instead of passing
    // as trailing zeros.
    TBytes ShownBytes(IHexEditorPage& APage, int64_t AAddress, int32_t ACount)
    {
        TBytes out(static_cast<size_t>(ACount));
        out.resize(size_t(APage.PageData()->ReadShown(AAddress, out.data(), ACount)));
        return out;
    }
    TEditHistory const& History(IHexEditorPage& APage)
    {
        // The cast holds only because each window in this suite is created with a factory that
        // makes TPageFrameAdapter pages.
        return static_cast<TPageFrameAdapter&>(APage).Frame().History();
    }
};

// Fifteen bytes. Offsets 4 to 11 hold pi as a little-endian double, and the three bytes from
// offset 12 are enough for a 16-bit value but one short of a 32-bit one.
const TBytes Sample = { 0x00, 0x00, 0x00, 0x00, 0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40, 0x11, 0x22, 0x33 };

} // namespace

TEST_F(DataToolsTest, FollowsTheCaretAndShowsTheLastBytesCut)
{
    IHexEditorPage& page = OpenWith(Sample, 4);
    EXPECT_EQ(Shown(ifFloat64), "3.14159265358979");
    EXPECT_EQ(Shown(ifUInt8), "24");
    page.FocusOnAddress(12);
    Panel().Refresh();
    // Bytes 11 22 read low byte first give 0x2211, which is 8721; the big-endian reading below
    // gives 0x1122, which is 4386.
    EXPECT_EQ(Shown(ifUInt16), "8721");
    // An Int32 at 12 would need offsets 12 to 15, and the data ends at 14. The field then shows
    // the placeholder and takes no typing, while the narrower UInt16 stays editable.
    EXPECT_EQ(Shown(ifInt32), QString::fromStdU16String(TDataInspector::NoValueText));
    EXPECT_TRUE(Panel().Field(ifInt32)->isReadOnly());
    EXPECT_FALSE(Panel().Field(ifUInt16)->isReadOnly());
    // No Refresh() follows: changing the byte order has to update the shown texts by itself.
    Panel().SetBigEndian(true);
    EXPECT_EQ(Shown(ifUInt16), "4386");
}

TEST_F(DataToolsTest, TypedValuesAreWrittenAtTheCaretAsOneUndoableEdit)
{
    // One row per typed value. Expected holds the bytes in file order, so its length is also the
    // width of the field: -100000 is 0xFFFE7960 and is stored little-endian as 60 79 FE FF.
    struct Case {
        TInspectorField Field;
        const char* Text;
        bool BigEndian;
        TBytes Expected;
        // What the field shows once the value is written, in the panel's own format. It may differ
        // from the typed text: 0x1234 comes back as 4660.
        const char* ShownAfter;
    };
    const Case cases[] = {
        { ifInt8, "-2", false, { 0xFE }, "-2" },
        { ifUInt8, "200", true, { 0xC8 }, "200" },
        { ifInt16, "-2", true, { 0xFF, 0xFE }, "-2" },
        { ifUInt16, "0x1234", false, { 0x34, 0x12 }, "4660" },
        { ifInt32, "-100000", false, { 0x60, 0x79, 0xFE, 0xFF }, "-100000" },
        { ifUInt32, "4000000000", true, { 0xEE, 0x6B, 0x28, 0x00 }, "4000000000" },
        { ifInt64, "-2", false, { 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, "-2" },
        { ifUInt64, "1", true, { 0, 0, 0, 0, 0, 0, 0, 1 }, "1" },
        { ifFloat32, "1.5", false, { 0x00, 0x00, 0xC0, 0x3F }, "1.5" },
        { ifFloat32, "-2.5", true, { 0xC0, 0x20, 0x00, 0x00 }, "-2.5" },
        { ifFloat64, "0.1", false, { 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F }, "0.1" },
        { ifFloat64, "1.5", true, { 0x3F, 0xF8, 0, 0, 0, 0, 0, 0 }, "1.5" },
    };
    for (const Case& c : cases) {
        // Each round opens the file anew, which is why the history count below can be compared
        // with 1 and not with a running total.
        IHexEditorPage& page = OpenWith(Sample, 2);
        Panel().SetBigEndian(c.BigEndian);
        // At most 8, so the byte checked after the value is at offset 10 or below and Sample[2 +
        // n] stays within its 15 bytes.
        const int32_t n = int32_t(c.Expected.size());
        const TBytes before = ShownBytes(page, 2, n);
        ASSERT_TRUE(Panel().Commit(c.Field, c.Text)) << c.Text << ": " << Panel().Message().toStdString();
        EXPECT_EQ(ShownBytes(page, 2, n), c.Expected) << c.Text;
        EXPECT_EQ(Shown(c.Field), c.ShownAfter);
        // The whole value is one history entry, even for the eight bytes of a Float64, so a single
        // Undo() takes it all back.
        EXPECT_EQ(History(page).Count(), 1);
        EXPECT_TRUE(page.Modifyed());
        // The bytes after the value are untouched, and one undo puts the old ones back.
        EXPECT_EQ(ShownBytes(page, 2 + n, 1), TBytes(1, Sample[size_t(2 + n)]));
        page.Undo();
        // The undo went through the page and not the panel, so the field is refreshed before its
        // text is compared.
        Panel().Refresh();
        EXPECT_EQ(ShownBytes(page, 2, n), before) << c.Text;
        // The text expected after the undo comes from a separate TDataInspector given the old
        // bytes and the same byte order, so the table needs no column for it. The n bytes are just
        // what this field needs.
        EXPECT_EQ(Shown(c.Field), QString::fromStdU16String([&] {
            TDataInspector reading;
            reading.SetBigEndian(c.BigEndian);
            reading.SetData(before.data(), int32_t(before.size()));
            return reading.Text(c.Field);
        }()));
        // The byte order is set on the panel and not on the page, so it is put back by hand.
        Panel().SetBigEndian(false);
        // The next round writes data.bin again, so no page may still be holding it.
        Window->ClosePage(Window->ActiveIndex(), false, false);
    }
}

TEST_F(DataToolsTest, RefusedInputWritesNothingAndSaysWhy)
{
    IHexEditorPage& page = OpenWith(Sample, 0);
    EXPECT_FALSE(Panel().Commit(ifInt8, "300"));
    EXPECT_EQ(Panel().Message(), "300 is out of range: Int8 takes -128 to 127");
    EXPECT_FALSE(Panel().Commit(ifFloat64, "pi"));
    EXPECT_EQ(Panel().Message(), "\"pi\" is not a number");
    // Only offsets 13 and 14 remain here. Commit() is called without a Refresh(), so its refusal
    // has to come from the caret's present position.
    page.FocusOnAddress(13);
    EXPECT_FALSE(Panel().Commit(ifInt32, "1"));
    EXPECT_EQ(Panel().Message(), "Int32 needs 4 bytes, but the data ends before them");
    // Covers all three refusals at once: none may leave an entry in the history, and the full
    // comparison below shows that no byte changed.
    EXPECT_FALSE(page.UndoPresent());
    EXPECT_EQ(ShownBytes(page, 0, int32_t(Sample.size())), Sample);
    // A good value clears the message.
    EXPECT_TRUE(Panel().Commit(ifUInt8, "7"));
    EXPECT_EQ(Panel().Message(), "");
}

TEST_F(DataToolsTest, ReadOnlyPagesShowReadOnlyFields)
{
    // The first page holds the file's lock, so a second page on the same file opens it read-only.
    OpenWith(TBytes(16, 0x01), 0, "locked.bin");
    Window->OpenDocument(Dir.filePath("locked.bin"));
    IHexEditorPage& page = *Window->ActiveFrame();
    ASSERT_TRUE(page.ReadOnly());
    page.FocusOnAddress(0);
    Panel().Refresh();
    EXPECT_EQ(Shown(ifUInt8), "1");
    // The cast relies on the fields being numbered from 0 without gaps up to InspectorFieldCount.
    for (int f = 0; f < InspectorFieldCount; ++f)
        EXPECT_TRUE(Panel().Field(TInspectorField(f))->isReadOnly()) << f;
    // Commit() is called directly, past the read-only line edits, so it must refuse a read-only
    // page itself.
    EXPECT_FALSE(Panel().Commit(ifUInt8, "2"));
    EXPECT_EQ(Panel().Message(), "The document is read-only");
    EXPECT_FALSE(page.UndoPresent());
}

TEST_F(DataToolsTest, ChecksumsOfASelectionIncludeItsUnsavedEdit)
{
    TBytes contents(4096);
    // Neighbouring bytes differ, since each is 7 more than the last modulo 256, so a range shifted
    // by one byte holds different contents.
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = uint8_t(i * 7);
    IHexEditorPage& page = OpenWith(contents, 100);
    // The value is 0xDEADBEEF. In little-endian order it lies in the document as EF BE AD DE, the
    // order used for the expected bytes below.
    ASSERT_TRUE(Panel().Commit(ifUInt32, "3735928559")); // DE AD BE EF at 100
    auto& view = *static_cast<TPageFrameAdapter&>(page).Frame().HexView();
    view.SetSelStart(50);
    // The end of the selection is inclusive: 50 to 2049 is 2000 bytes, which is why the expected
    // copy runs to the iterator begin() + 2050.
    view.SetSelEnd(2049);
    ASSERT_TRUE(Run("acChecksums"));
    // The dialog is found by type among the window's children. Its value is read with no waiting,
    // so the command has to finish computing before Run() returns.
    auto* dialog = Window->findChild<TChecksumDialog*>();
    ASSERT_NE(dialog, nullptr);

    TBytes expected(contents.begin() + 50, contents.begin() + 2050);
    const TBytes edit = { 0xEF, 0xBE, 0xAD, 0xDE };
    // Document address 100 is index 50 in this copy, because the selection starts at 50.
    std::copy(edit.begin(), edit.end(), expected.begin() + 50);
    const QString reference = Dir.filePath("reference.bin");
    QFile out(reference);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(expected.data()), qint64(expected.size()));
    // Closed before the command below starts, so that it reads the complete file.
    out.close();
    char line[256] = {};
    // The reference digest comes from the system's sha256sum, independent of the code under test.
    // Its output line starts with the 64 hex digits, followed by the file name, so only the first
    // 64 characters are compared.
    FILE* pipe = popen(("sha256sum '" + reference.toStdString() + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    EXPECT_EQ(dialog->Value(TChecksumKind::ckSha256), QString::fromLatin1(line, 64));
    EXPECT_FALSE(dialog->Computing());
    dialog->close();
}

TEST_F(DataToolsTest, ChecksumDialogCancelLeavesNoValues)
{
    TChecksumDialog dialog(Window.get());
    // 64 MiB, long enough for progress to be reported before the end is reached.
    ZeroStream zeros(64 << 20);
    // Called from inside Compute(), so the click arrives while the computation is still on the
    // stack. Waiting for ADone above 0 makes sure that some data has been processed first.
    dialog.OnProgress = [&](int64_t ADone, int64_t) {
        if (ADone > 0)
            dialog.CancelButton()->click();
    };
    EXPECT_FALSE(dialog.Compute(zeros, 0, zeros.Size(), "all"));
    EXPECT_EQ(dialog.Status(), "已取消");
    EXPECT_EQ(dialog.Value(TChecksumKind::ckCrc32), "");
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());
    // Left in place, the callback would cancel the next computation as well.
    dialog.OnProgress = nullptr;
    // Shown here so that the isVisible() check at the end proves that reject() closed the dialog.
    dialog.show();
    EXPECT_TRUE(dialog.Compute(zeros, 0, 3, "3 bytes"));
    // Adler-32 starts with a = 1 and b = 0. A zero byte leaves a alone and adds it to b, so three
    // of them give b = 3 and a = 1, written as 0003 0001.
    EXPECT_EQ(dialog.Value(TChecksumKind::ckAdler32), "00030001");
    // Closing the window while it computes stops the computation, then the dialog.
    dialog.OnProgress = [&](int64_t ADone, int64_t) {
        if (ADone > 0)
            dialog.reject();
    };
    EXPECT_FALSE(dialog.Compute(zeros, 0, zeros.Size(), "all"));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DataToolsTest, InspectorCommandTogglesTheDockAndTheWindowRemembersIt)
{
    // isHidden() is used because this test never shows the window: isVisible() would be false for
    // the dock whatever its own state.
    const bool before = !Window->DataInspectorDock()->isHidden();
    ASSERT_TRUE(Run("acDataInspector"));
    EXPECT_EQ(!Window->DataInspectorDock()->isHidden(), !before);
    // The check mark is brought up to date by UpdateCommands(), so it is read only after this
    // call.
    Window->UpdateCommands();
    EXPECT_EQ(Cmd("acDataInspector")->isChecked(), !before);
    // A second window stands in for the next start of the program and has to take up the state the
    // first one left.
    CreateWindow([] { return std::make_unique<TPageFrameAdapter>(); });
    EXPECT_EQ(!Window->DataInspectorDock()->isHidden(), !before);
    // Toggling once more also leaves the remembered state as the test found it.
    ASSERT_TRUE(Run("acDataInspector"));
    EXPECT_EQ(!Window->DataInspectorDock()->isHidden(), before);
}

namespace
{

// The inspector's remembered state, set for a test and put back as it was afterwards.
class InspectorSetting
{
public:
    // The old value is read in the initializer list, before the body overwrites it.
    explicit InspectorSetting(bool AVisible)
        : FSaved(QSettings().value(Key))
    {
        QSettings().setValue(Key, AVisible);
    }
    ~InspectorSetting()
    {
        // An invalid QVariant means the key was absent, so it is removed again rather than stored
        // with an empty value.
        if (FSaved.isValid())
            QSettings().setValue(Key, FSaved);
        else
            QSettings().remove(Key);
    }
    // A copy would write the saved value back when destroyed, possibly in the middle of a test.
    InspectorSetting(const InspectorSetting&) = delete;
    InspectorSetting& operator=(const InspectorSetting&) = delete;

    // The settings file's inode: a rewrite replaces the file, so it changes.
    static ino_t FileId()
    {
        struct stat st {
        };
        // Gives 0 when the file cannot be examined; a caller must rule that out, or two failures
        // would compare equal.
        return ::stat(QSettings().fileName().toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
    }

    static inline const QString Key = QStringLiteral("DataInspector/Visible");

private:
    QVariant FSaved;
};

} // namespace

// A dock that starts hidden has no panel until it first shows, whatever shows it; shown, it has
// its panel and the panel follows the caret.
TEST_F(DataToolsTest, AHiddenInspectorGetsItsPanelWhenItFirstShowsByAnyMeans)
{
    const struct {
        const char* Way;
        std::function<void(TdlgHexEditor&)> Show;
    } ways[] = {
        { "its command", [this](TdlgHexEditor&) { Run("acDataInspector"); } },
        { "the window's dock menu", [](TdlgHexEditor& W) { W.DataInspectorDock()->toggleViewAction()->trigger(); } },
        { "shown directly", [](TdlgHexEditor& W) { W.DataInspectorDock()->show(); } },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        // Set before the window is created, since the window takes the dock's state from it. It is
        // put back at the end of each round.
        InspectorSetting hidden(false);
        CreateWindow([] { return std::make_unique<TPageFrameAdapter>(); });
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        EXPECT_EQ(Window->DataInspectorDock()->widget(), nullptr);

        way.Show(*Window);
        // Lets the events caused by showing the dock be handled before the panel is looked for.
        QCoreApplication::processEvents();
        ASSERT_NE(Window->DataInspectorDock()->widget(), nullptr);
        EXPECT_EQ(Window->DataInspectorDock()->widget(), Window->DataInspector());
        EXPECT_TRUE(Window->DataInspector()->isVisible());
        // Possible only now: OpenWith() dereferences the panel, which is null as long as the dock
        // has never been shown.
        OpenWith(Sample, 4);
        EXPECT_EQ(Shown(ifUInt8), "24");
    }
}

// Showing the window with the dock it remembered open rewrites no settings; the user's own
// toggles are remembered as before.
TEST_F(DataToolsTest, ShowingTheRememberedInspectorWritesNoSettings)
{
    InspectorSetting shown(true);
    // Writes the value just set to disk now. QSettings may delay its writes, and a late one would
    // change the inode after it was noted.
    QSettings().sync();
    const ino_t before = InspectorSetting::FileId();
    // Without this, a missing settings file would give 0 both times and the comparison below would
    // prove nothing.
    ASSERT_NE(before, ino_t(0));
    CreateWindow([] { return std::make_unique<TPageFrameAdapter>(); });
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    EXPECT_TRUE(Window->DataInspector()->isVisible());
    // Forces out whatever the window may have set, so that a pending write cannot escape the
    // check.
    QSettings().sync();
    EXPECT_EQ(InspectorSetting::FileId(), before);

    // The dock starts open, so the first toggle stores false and the second stores true.
    ASSERT_TRUE(Run("acDataInspector"));
    EXPECT_FALSE(QSettings().value(InspectorSetting::Key).toBool());
    ASSERT_TRUE(Run("acDataInspector"));
    EXPECT_TRUE(QSettings().value(InspectorSetting::Key).toBool());
}

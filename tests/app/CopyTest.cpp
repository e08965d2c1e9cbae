// The copy commands of the main window on a real hex view, through the real clipboard of the
// offscreen platform: formats, the focused view as target, and the enabled state.
#include "MainWindowFixture.h"

#include "app/TQtClipboard.h"
#include "platform/THexViewWidget.h"
#include "tests/support/MemoryStream.h"
#include "view/TKvHexView.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace
{

// A test page whose view is a real hex view on a real host widget, bound to bytes 00, 01, ...
class ViewPage : public FakePage
{
public:
    explicit ViewPage(size_t ASize)
        : FHost(new THexViewWidget)
        , FTarget(FView, TQtClipboard::Instance())
    {
        FView.SetHost(FHost);
        FHost->SetClient(&FView);
        std::vector<uint8_t> bytes(ASize);
        for (size_t i = 0; i < ASize; ++i)
            bytes[i] = uint8_t(i);
        FView.SetDataStream(new MemoryStream(bytes), 0, TStreamOwnership::soOwned);
    }
    ~ViewPage() override
    {
        // The host widget belongs to the tab sheet and outlives this page by a moment.
        FHost->SetClient(nullptr);
        FView.SetHost(nullptr);
    }

    QWidget* Widget() override { return FHost; }
    TObject* CommandTarget() override { return &FTarget; }
    TKvHexView& View() { return FView; }

private:
    TKvHexView FView;
    THexViewWidget* FHost;
    THexViewCommandTarget FTarget;
};

} // namespace

class CopyTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Rebuild the window over view pages.
        CreateWindow([] { return std::make_unique<ViewPage>(64); });
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }

    ViewPage& PageAt(int AIndex) { return *static_cast<ViewPage*>(Window->FrameAt(AIndex)); }
    static QString Clipboard() { return QApplication::clipboard()->text(); }
};

TEST_F(CopyTest, EveryCopyCommandPutsItsFormatOnTheClipboard)
{
    PageAt(0).View().SelectAddressRange(0x10, 0x12);
    struct TCase {
        const char* Command;
        const char* Text;
    };
    const TCase cases[] = {
        { "acCopyBytes", "101112" },
        { "acCopyCpp", "unsigned char buffer[3] = {\r\n    0x10, 0x11, 0x12};" },
        { "acCopyPas", "const\r\n  Buffer: array[0..2] of Byte = (\r\n    $10, $11, $12);" },
        { "acCopyAsm", "  asm\r\n    db $10, $11, $12\r\n  end;" },
        { "acCopyAddr", "00000010" },
    };
    for (const TCase& c : cases) {
        EXPECT_TRUE(Run(c.Command)) << c.Command;
        EXPECT_EQ(Clipboard(), QString::fromLatin1(c.Text)) << c.Command;
    }
    EXPECT_TRUE(Run("acCopyText"));
    EXPECT_TRUE(Clipboard().startsWith(QStringLiteral("00000010 | "))) << Clipboard().toStdString();
    EXPECT_TRUE(Clipboard().endsWith(QStringLiteral("\r\n")));
}

TEST_F(CopyTest, CopyCommandsAreDisabledWithoutASelectionAndLeaveTheClipboard)
{
    for (const char* name : { "acCopyBytes", "acCopyText", "acCopyAddr", "acCopyPas", "acCopyCpp", "acCopyAsm" }) {
        EXPECT_FALSE(Run(name)) << name;
        EXPECT_FALSE(Cmd(name)->isEnabled()) << name;
    }
    EXPECT_EQ(Clipboard(), QStringLiteral("before"));
}

TEST_F(CopyTest, CtrlCCopiesTheFocusedViewAsText)
{
    Window->AddPage();
    PageAt(0).View().SelectAddressRange(0x00, 0x0F);
    PageAt(1).View().SelectAddressRange(0x20, 0x2F);
    // The focus sits in the second tab's view: that view is the target.
    PageAt(1).Widget()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(Clipboard().startsWith(QStringLiteral("00000020 | 20 21"))) << Clipboard().toStdString();
}

TEST_F(CopyTest, CopyCommandsTakeCaptionHintAndShortcutFromTheirStyle)
{
    EXPECT_EQ(Cmd("acCopyText")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    EXPECT_EQ(Cmd("acCopyText")->toolTip(), QStringLiteral("Copy selected data as text"));
    EXPECT_EQ(Cmd("acCopyAsm")->toolTip(), QStringLiteral("Copy selected data as Assembler opcodes (DB 0x...)"));
    EXPECT_TRUE(Cmd("acCopyCpp")->shortcut().isEmpty());
}

// Windows as a user sees them: in either language no caption cut short and no dialog wider than
// the main window; the inspector docked beside whole rows.
#include "MainWindowFixture.h"
#include "app/TChecksumDialog.h"
#include "app/TCodePageDialog.h"
#include "app/TFillDialog.h"
#include "app/TGotoDialog.h"
#include "app/TMenuMnemonics.h"
#include "app/TUiTranslation.h"
#include "app/uFindData.h"
#include "app/uReplaceData.h"
#include "app/uSelections.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDockWidget>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

class DialogLayoutTest : public MainWindowFixture
{
protected:
    // The width a button's caption needs. A push button's size hint also holds the style's least
    // width, which its caption may well not need; a check box's is exactly box and caption.
    static int Needed(const QAbstractButton& AButton)
    {
        if (!qobject_cast<const QPushButton*>(&AButton))
            return AButton.sizeHint().width();
        const int icon = AButton.icon().isNull() ? 0 : AButton.iconSize().width() + 4;
        return AButton.fontMetrics().horizontalAdvance(MenuMnemonics::Plain(AButton.text())) + icon + 8;
    }

    void ExpectNothingCut(QWidget& ADialog, const char* ALanguage)
    {
        ADialog.show();
        const std::string where = std::string(ALanguage) + " " + ADialog.metaObject()->className();
        EXPECT_LE(ADialog.width(), Window->width()) << where;
        for (const QLabel* label : ADialog.findChildren<QLabel*>())
            if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty()) {
                EXPECT_LE(label->sizeHint().width(), label->width()) << where << ": " << label->text().toStdString();
            }
        for (const QAbstractButton* button : ADialog.findChildren<QAbstractButton*>())
            if (button->isVisible() && !button->text().isEmpty()) {
                EXPECT_LE(Needed(*button), button->width()) << where << ": " << button->text().toStdString();
            }
        ADialog.hide();
    }
};

TEST_F(DialogLayoutTest, NoCaptionIsCutAndNoDialogIsWiderThanTheWindowInEitherLanguage)
{
    for (const char* language : { "zh", "en" }) {
        std::optional<TUiTranslation> translation;
        if (language[0] == 'e')
            translation.emplace(TUiLanguage::English);
        CreateWindow([] { return std::make_unique<FakePage>(); });
        // Four fifths of a 1280 × 900 screen, where the first window opens.
        Window->resize(1024, 720);
        TdlgFindData find(Window.get());
        TdlgGoto go(Window.get(), 0, 4096);
        TdlgReplaceData replace(Window.get());
        TChecksumDialog checksums(Window.get());
        TShortcutsDialog shortcuts(Window.get(), Window->ShortcutRows());
        TdlgSelections selections(Window.get());
        TdlgCodePage codePages(Window.get(), AvailableCodePages(), 437);
        codePages.TryAccept();
        codePages.edFilter->setText(QStringLiteral("50220"));
        codePages.TryAccept(); // the refusal's line too
        TdlgFill fill(
            Window.get(), 0x10, 30LL << 30, [](char16_t) { return std::vector<uint8_t> { 0 }; }, "CP1252");
        for (QWidget* dialog : std::initializer_list<QWidget*> {
                 &find, &go, &replace, &checksums, &shortcuts, &selections, &codePages, &fill })
            ExpectNothingCut(*dialog, language);
    }
}

TEST(WindowRoomTest, TheWindowWidensForTheInspectorAsFarAsTheScreenAllows)
{
    const QRect area(0, 0, 1280, 900);
    const struct {
        QRect Frame;
        int Wanted;
        QRect Widened;
    } cases[] = {
        { { 128, 90, 1024, 720 }, 1000, { 128, 90, 1024, 720 } }, // wide enough already
        { { 128, 90, 1024, 720 }, 1100, { 128, 90, 1102, 720 } }, // grows to the right
        { { 128, 90, 1024, 720 }, 1250, { 28, 90, 1252, 720 } }, // and moves left to stay on screen
        { { 128, 90, 1024, 720 }, 2000, { 0, 90, 1280, 720 } }, // no wider than the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(TdlgHexEditor::WidenedFrame(c.Frame, 2, c.Wanted, area), c.Widened) << c.Wanted;
}

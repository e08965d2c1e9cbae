// A status bar panel that elides its text instead of running into its neighbour.
#include "app/TStatusPanel.h"

#include <QPainter>
#include <QStyle>

namespace
{

// Room left and right of the text, so neighbouring panels never touch.
constexpr int Margin = 4;

} // namespace

TStatusPanel::TStatusPanel(int APreferredWidth, QWidget* AParent)
    : QWidget(AParent)
    , FPreferredWidth(APreferredWidth)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    resize(sizeHint());
}

void TStatusPanel::SetText(const QString& AText)
{
    if (AText == FText)
        return;
    FText = AText;
    UpdateToolTip();
    update();
}

int TStatusPanel::TextWidth() const
{
    return std::max(0, width() - 2 * Margin);
}

QString TStatusPanel::ShownText() const
{
    return fontMetrics().elidedText(FText, Qt::ElideRight, TextWidth());
}

QSize TStatusPanel::sizeHint() const
{
    return { FPreferredWidth, fontMetrics().height() + 4 };
}

QSize TStatusPanel::minimumSizeHint() const
{
    // Enough for an ellipsis and a character or two; the tool tip tells the rest.
    return { 2 * Margin + fontMetrics().horizontalAdvance(QStringLiteral("W…")), fontMetrics().height() + 4 };
}

void TStatusPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect().adjusted(Margin, 0, -Margin, 0);
    style()->drawItemText(
        &painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), ShownText(), QPalette::WindowText);
}

void TStatusPanel::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    UpdateToolTip();
}

void TStatusPanel::UpdateToolTip()
{
    setToolTip(ShownText() == FText ? QString() : FText);
}

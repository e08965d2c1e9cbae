// TStatusPanel: one panel of the main window's status bar. It asks for its own width but gives
// way in a narrow window, eliding its text and offering the whole text as a tool tip.
#pragma once

#include <QWidget>

class TStatusPanel : public QWidget
{
public:
    TStatusPanel(int APreferredWidth, QWidget* AParent);

    QString Text() const { return FText; }
    void SetText(const QString& AText);
    // The text as it is painted at the present width.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void UpdateToolTip();
    int TextWidth() const;

    QString FText;
    int FPreferredWidth;
};

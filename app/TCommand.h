// A named command of the main window: a QAction with a category, a numeric Tag that tells the
// variants of one shared handler apart, and execute / update handlers.
#pragma once

#include <QAction>

#include <functional>

class TCommand : public QAction
{
    Q_OBJECT
public:
    using THandler = std::function<void(TCommand* Sender)>;

    TCommand(QObject* AParent, const QString& AName, const QString& ACategory, const QString& ACaption, int ATag);

    QString Category() const { return FCategory; }
    int Tag() const { return FTag; }

    THandler OnExecute;
    // Without an update handler a command is always enabled.
    THandler OnUpdate;

    // Recomputes Enabled / Checked from the update handler.
    void Update();
    // Runs the command the way a menu entry or a shortcut does: refresh the state first, and do
    // nothing while disabled. Errors reach the application's error box.
    bool Execute();

private:
    QString FCategory;
    int FTag;
};

// Execute and update plumbing shared by every command of the main window.
#include "app/TCommand.h"

#include "app/TQuillonApplication.h"

TCommand::TCommand(QObject* AParent, const QString& AName, const QString& ACategory, const QString& ACaption, int ATag)
    : QAction(ACaption, AParent)
    , FCategory(ACategory)
    , FTag(ATag)
{
    setObjectName(AName);
    // Shortcuts of the window's commands work wherever the focus is inside the main window.
    setShortcutContext(Qt::WindowShortcut);
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

void TCommand::Update()
{
    if (!OnUpdate) {
        setEnabled(true);
        return;
    }
    TQuillonApplication::Guard([this] { OnUpdate(this); });
}

bool TCommand::Execute()
{
    Update();
    if (!isEnabled() || !OnExecute)
        return false;
    return TQuillonApplication::Guard([this] { OnExecute(this); });
}

// Compiled here rather than in the shared moc unit, so this file links on its own.
#include "moc_TCommand.cpp"

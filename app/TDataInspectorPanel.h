// TDataInspectorPanel: the dock panel that shows the bytes at the caret of the active page in
// every type, and writes a value typed into one of its fields back in place at the caret.
#pragma once

#include "view/TDataInspector.h"

#include <QWidget>

#include <array>
#include <functional>

class IHexEditorPage;
class QLabel;
class QLineEdit;
class QRadioButton;

class TDataInspectorPanel : public QWidget
{
    Q_OBJECT

public:
    // APage gives the page whose caret the panel follows (the active one), nullptr for none.
    explicit TDataInspectorPanel(std::function<IHexEditorPage*()> APage, QWidget* AParent = nullptr);
    TDataInspectorPanel(const TDataInspectorPanel&) = delete;
    TDataInspectorPanel& operator=(const TDataInspectorPanel&) = delete;

    // Reads the bytes at the caret again and shows them; cheap when nothing changed. Runs
    // whenever the application goes idle while the panel is visible.
    void Refresh();
    bool BigEndian() const { return FInspector.BigEndian(); }
    void SetBigEndian(bool AValue);
    // Writes the value AText of AField at the caret as one edit; false, with the reason shown in
    // the panel, when the text is no value of the field or the page cannot take it.
    bool Commit(TInspectorField AField, const QString& AText);

    QLineEdit* Field(TInspectorField AField) const { return FFields[size_t(AField)]; }
    QString Message() const;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void ShowMessage(const QString& AText);
    void ShowValues(bool AEditable);

    std::function<IHexEditorPage*()> FPage;
    TDataInspector FInspector;
    std::array<QLineEdit*, InspectorFieldCount> FFields {};
    QLabel* FAddress = nullptr;
    QLabel* FMessage = nullptr;
    QRadioButton* FLittle = nullptr;
    QRadioButton* FBig = nullptr;
    // What the fields show now; a refresh that finds the same leaves them alone.
    struct TShown {
        const void* Page = nullptr;
        int64_t Address = -1;
        std::vector<uint8_t> Bytes;
        bool BigEndian = false;
        bool Editable = false;
        std::u16string Encoding;
        bool operator==(const TShown&) const = default;
    };
    TShown FShown;
    bool FShownValid = false;
};

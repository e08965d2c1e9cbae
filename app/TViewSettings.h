// TViewSettings: how the hex view was set up when the window last closed — byte view mode, bytes
// per row, encoding, address display and width, columns and their widths, font size — and how it
// is kept in and read back from the settings.
#pragma once

#include "view/KvHexView.Common.h"

#include <QList>

#include <optional>

class IHexEditorPage;
class QSettings;

struct TViewSettings {
    TByteViewMode ByteViewMode = TByteViewMode::bvmHex8;
    int BytesInRow = 16;
    TCharEncoderType Encoding = TCharEncoderType::cetDefault;
    // The code page of cetCodePage; 0 with any other encoding.
    int CodePage = 0;
    TAddressView AddressView = TAddressView::avHex;
    // The width the user chose (am8bit when the document's size chose it); a file too large for
    // it still gets the width it needs.
    TAddressMode AddressMode = TAddressMode::am8bit;
    TKvHexViewColumnTypes Columns;
    // Indexed by TColumnType; 0 where a column's width was not kept.
    QList<int> ColumnWidths;
    int FontHeight = 0;

    // What APage shows now.
    static TViewSettings Of(const IHexEditorPage& APage);
    // Sets APage up this way, for a page that has just been made.
    void ApplyTo(IHexEditorPage& APage) const;
    // Once a document is open: its address width (never narrower than the document needs) and
    // the column widths, which opening fits to the document.
    void ApplyToDocument(IHexEditorPage& APage) const;

    // Nothing when ASettings holds no view settings or a value is out of its range: a damaged
    // settings file gives the defaults, never a broken view.
    static std::optional<TViewSettings> Read(const QSettings& ASettings);
    void Write(QSettings& ASettings) const;
};

// Records a typed edit on a document as the page does, and empties the shown window so the next
// read lays it over fresh bytes.
#pragma once
#include "document/TDocumentFile.h"

#include <cstdint>
#include <utility>
#include <vector>

inline void RecordEdit(TDocumentFile& ADoc, int64_t AAddr, std::vector<uint8_t> ANew)
{
    TUndoRec r;
    r.AddrVA = AAddr;
    r.Buff = std::move(ANew);
    ADoc.History().PushUndo(std::move(r));
    ADoc.Refresh();
}

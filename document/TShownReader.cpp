// The shown-bytes reader: a window over the opened extent with the edit history laid over each refill.
#include "document/TShownReader.h"

std::unique_ptr<TBufferedStream> OpenShownReader(const TDocumentFile& ADoc, int32_t AWindowSize)
{
    if (!ADoc.Active())
        throw EStreamError("DataStream = nil");
    // The extent under the stored window is the file as it was opened: what the shown window reads too.
    auto reader = std::make_unique<TBufferedStream>(ADoc.OrigBuffer()->Stream(), AWindowSize);
    const TEditHistory& history = ADoc.History();
    reader->SetOnUpdate([&history](int64_t a, int32_t n, uint8_t* p) { history.BufferUpdate(a, n, p); });
    return reader;
}

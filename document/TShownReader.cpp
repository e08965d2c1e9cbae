// The shown-bytes reader: a window over the opened extent with the edit history laid over each page it reads.
#include "document/TShownReader.h"

std::unique_ptr<TBufferedStream> OpenShownReader(TDocumentFile& ADoc, int32_t AWindowSize)
{
    if (!ADoc.Active())
        throw EStreamError("DataStream = nil");
    // The extent under the stored window is the file as it was opened: what the shown window reads too.
    auto reader = std::make_unique<TBufferedStream>(ADoc.OrigBuffer()->Stream(), AWindowSize);
    TEditHistory& history = ADoc.History();
    reader->SetOnFill([&history](int64_t a, int32_t n, uint8_t* p) { history.BufferUpdate(a, n, p); });
    reader->SetOnReadPattern([&ADoc](bool ASequential) { ADoc.AdviseReads(ASequential); });
    return reader;
}

int32_t ReadShownBytes(TDocumentFile& ADoc, int64_t AAddress, uint8_t* ABuffer, int32_t ACount)
{
    if (!ADoc.Active() || AAddress < 0 || ACount <= 0)
        return 0;
    TStream& extent = *ADoc.OrigBuffer()->Stream();
    extent.SetPosition(AAddress);
    const auto n = int32_t(extent.ReadUpTo(ABuffer, ACount));
    if (n > 0)
        ADoc.History().BufferUpdate(AAddress, n, ABuffer);
    return n;
}

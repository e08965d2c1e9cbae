// How a long operation (save, Save As, fill, undo of a large record, copy, search, hashing)
// reports how far it got, and how it learns that the user wants it stopped.
#pragma once
#include "view/KvTypes.h"
#include <cstdint>
#include <functional>

// Called now and then from the thread doing the work, with the bytes done of the total.
// Returning false asks the operation to stop: it leaves everything as it was before it started
// and raises EOperationCancelled. An empty function means nobody watches and nothing cancels.
using TProgressFunc = std::function<bool(int64_t ADone, int64_t ATotal)>;

// Raised by an operation that stopped because its progress function returned false. The shell
// shows no error box for it: the user asked for it.
class EOperationCancelled : public Exception
{
public:
    EOperationCancelled()
        : Exception("Operation cancelled")
    {
    }
};

// Reports to AProgress when one is set; raises EOperationCancelled when it asks to stop.
inline void ReportProgress(const TProgressFunc& AProgress, int64_t ADone, int64_t ATotal)
{
    if (AProgress && !AProgress(ADone, ATotal))
        throw EOperationCancelled();
}

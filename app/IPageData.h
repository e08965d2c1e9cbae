// What the data inspector and the checksums need of a document page: its shown bytes (the file
// with the unsaved edits), its encoder, and writing bytes through its edit history.
#pragma once

#include "view/TStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class TCharEncoder;

class IPageData
{
public:
    virtual ~IPageData() = default;

    // Size of the shown data; 0 without a document.
    virtual int64_t DataSize() const = 0;
    // Copies up to ACount shown bytes from AAddress without moving the view's window; returns
    // how many there were.
    virtual int32_t ReadShown(int64_t AAddress, uint8_t* ABuffer, int32_t ACount) = 0;
    // A reader of the shown bytes with a window of AWindowSize of its own, for long scans;
    // valid while the document stays open.
    virtual std::unique_ptr<TStream> OpenShownReader(int32_t AWindowSize) = 0;
    // The encoding the view shows its text column in.
    virtual const TCharEncoder& Encoder() const = 0;
    // Replaces the bytes at AAddress with ABytes as one edit: one undo record, marked as changed.
    virtual void WriteBytes(int64_t AAddress, const std::vector<uint8_t>& ABytes) = 0;
};

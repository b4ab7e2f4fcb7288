#pragma once
// Memory for the photos of a print. A large print keeps every student's photo
// until the document is written, hundreds of megabytes in pieces of a few
// hundred kilobytes. Taking them from the general heap scatters it (every
// later allocation of the print gets slower) and touches every page of it one
// by one; the store takes them from a few large blocks instead, asks the
// system for large pages there, and gives each block back when the last
// picture in it is gone (the document may outlive the print).

#include <QImage>

#include <cstddef>

namespace lumadex {

class PhotoStore {
public:
    PhotoStore() = default;
    ~PhotoStore();
    PhotoStore(const PhotoStore&) = delete;
    PhotoStore& operator=(const PhotoStore&) = delete;

    // A copy of an opaque picture in 24-bit colour, held in the store's
    // memory (an ordinary copy when the store cannot have memory). Pictures
    // with transparency are returned as they are.
    QImage keep(const QImage& picture);

    // Stops filling the current block; pictures already kept stay valid.
    void release();

private:
    struct Block;
    Block* current_ = nullptr;
};

} // namespace lumadex

#include "platform/overlay/PictureMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace PictureMemory {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

struct Mapping {
    void *base;
    std::size_t length;
};

void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->base, mapping->length);
    delete mapping;
}

} // namespace

QImage make(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows 32-bit aligned, as QImage lays out its own.
    const qsizetype bytesPerLine = ((qsizetype{size.width()} * depth + 31) / 32) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (depth <= 0 || bytes / size.height() != bytesPerLine || bytes > std::numeric_limits<int>::max() ||
        static_cast<std::size_t>(bytes) < kHugePage)
        return QImage(size, format);
    // Huge pages need their own alignment: one page more is mapped and the start moved up to it.
    const std::size_t used = (static_cast<std::size_t>(bytes) + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t length = used + kHugePage;
    void *base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return QImage(size, format);
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    auto *pixels = reinterpret_cast<uchar *>((address + kHugePage - 1) & ~(kHugePage - 1));
    // Advice only: a kernel without huge pages for this process keeps the 4 KB ones.
    (void)madvise(pixels, used, MADV_HUGEPAGE);
    auto *mapping = new Mapping{base, length};
    QImage picture(pixels, size.width(), size.height(), bytesPerLine, format, &unmap, mapping);
    if (picture.isNull()) {
        unmap(mapping);
        return QImage(size, format);
    }
    return picture;
}

} // namespace PictureMemory

#pragma once
// Screen-sized pictures in memory the kernel may back with huge pages. A picture of a whole screen
// (8 MB at 1920 x 1080) filled on 4 KB pages takes two thousand page faults, each with its page
// cleared first: on a busy machine that is most of the time the first frame takes to build. On
// 2 MB pages it takes four. Where the kernel offers no huge pages the picture is an ordinary one.

#include <QImage>
#include <QSize>

namespace PictureMemory {

// A picture of this size and format whose pixels are undefined (zero where the kernel gave fresh
// memory); the memory is freed with the last copy of the picture, and a copy that is painted
// detaches into ordinary memory as any QImage does. An ordinary QImage when the memory cannot be
// had; a null picture for an empty size.
[[nodiscard]] QImage make(QSize size, QImage::Format format);

} // namespace PictureMemory

#include "platform/overlay/ShapeCover.h"

#include <algorithm>

namespace {

qint64 areaOf(const QRect &rect)
{
    return qint64{rect.width()} * rect.height();
}

// A rectangle being grown down the shape's bands, and how many of its pixels the shape holds.
struct Open {
    QRect box;
    qint64 covered = 0;
    // The runs of the band at hand that meet it, and the last one of them.
    int meets = 0;
    int run = -1;
};

bool overlapsInX(const QRect &a, const QRect &b)
{
    return a.left() <= b.right() && b.left() <= a.right();
}

// A run joins the rectangle above it when the two meet only each other and the grown rectangle
// stays nearly all shape.
bool joins(const Open &open, const QRect &run)
{
    const QRect grown = open.box.united(run);
    const qint64 waste = areaOf(grown) - open.covered - areaOf(run);
    return waste <= std::max(ShapeCover::kSmallWaste, areaOf(grown) / 16);
}

// The runs of one band of the region: rectangles that share their top and bottom.
class Bands {
public:
    explicit Bands(const QRegion &region) : mBegin(region.begin()), mEnd(region.end()) {}
    [[nodiscard]] bool next(std::vector<QRect> &runs)
    {
        runs.clear();
        if (mBegin == mEnd)
            return false;
        const int top = mBegin->top();
        while (mBegin != mEnd && mBegin->top() == top)
            runs.push_back(*mBegin++);
        return true;
    }

private:
    QRegion::const_iterator mBegin;
    QRegion::const_iterator mEnd;
};

class Sweep {
public:
    void band(const std::vector<QRect> &runs)
    {
        closeDetached(runs.front().top());
        std::vector<int> meetsOfRun(runs.size(), 0);
        for (Open &open : mOpen) {
            open.meets = 0;
            for (int r = 0; r < static_cast<int>(runs.size()); ++r) {
                if (!overlapsInX(open.box, runs[r]))
                    continue;
                ++open.meets;
                open.run = r;
                ++meetsOfRun[r];
            }
        }
        std::vector<Open> next;
        std::vector<bool> placed(runs.size(), false);
        for (Open &open : mOpen) {
            const bool alone = open.meets == 1 && meetsOfRun[open.run] == 1;
            if (alone && joins(open, runs[open.run])) {
                open.box = open.box.united(runs[open.run]);
                open.covered += areaOf(runs[open.run]);
                placed[open.run] = true;
                next.push_back(open);
            } else {
                mDone.push_back(open.box);
            }
        }
        for (size_t r = 0; r < runs.size(); ++r)
            if (!placed[r])
                next.push_back({runs[r], areaOf(runs[r])});
        mOpen = std::move(next);
    }

    [[nodiscard]] std::vector<QRect> finish()
    {
        for (const Open &open : mOpen)
            mDone.push_back(open.box);
        std::sort(mDone.begin(), mDone.end(), [](const QRect &a, const QRect &b) {
            return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
        });
        return std::move(mDone);
    }

private:
    // Rectangles that end above a gap in the shape grow no further.
    void closeDetached(int top)
    {
        const auto detached = [top](const Open &open) { return open.box.bottom() + 1 != top; };
        for (const Open &open : mOpen)
            if (detached(open))
                mDone.push_back(open.box);
        std::erase_if(mOpen, detached);
    }

    std::vector<Open> mOpen;
    std::vector<QRect> mDone;
};

} // namespace

std::vector<QRect> ShapeCover::cover(const QRegion &shape)
{
    Sweep sweep;
    Bands bands(shape);
    std::vector<QRect> runs;
    while (bands.next(runs))
        sweep.band(runs);
    return sweep.finish();
}

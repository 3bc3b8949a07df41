#pragma once
// A pointer lent for as long as the lending object lives: made with the slot's setter and what
// it lends, it puts the pointer in; when it goes, it puts nullptr back. Members go in the reverse
// order of their declaration, so one declared after the parts that must not be reached once their
// owner begins to go ends the loan before any of them goes, and no destructor resets it by hand.

#include <functional>
#include <utility>

template <class T> class Lent {
public:
    Lent(T &what, std::function<void(T *)> slot) : mSlot(std::move(slot)) { mSlot(&what); }
    ~Lent() { mSlot(nullptr); }
    Lent(const Lent &) = delete;
    Lent &operator=(const Lent &) = delete;

private:
    std::function<void(T *)> mSlot;
};

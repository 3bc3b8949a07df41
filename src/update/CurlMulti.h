#pragma once
// The shared multi-transfer: advances every added CurlTransfer in short non-blocking steps.
// Perform() is called from a timer on the GUI thread; a transfer that ends is taken off the
// multi-transfer first and then raises its Finished event, so a handler may add new transfers,
// drop its own, or run a nested event loop (a message box) that performs again.

#include <memory>
#include <vector>

class CurlTransfer;

class CurlMulti {
public:
    CurlMulti();
    // Drops every transfer still running without raising its events.
    ~CurlMulti();
    CurlMulti(const CurlMulti &) = delete;
    CurlMulti &operator=(const CurlMulti &) = delete;

    // Adds the transfer; the multi-transfer keeps it alive until it has finished. A transfer
    // libcurl cannot take finishes with result 27 (out of memory) at the next Perform().
    void AddCURL(std::shared_ptr<CurlTransfer> transfer);
    // One non-blocking step over every transfer; raises the Finished events of those that ended.
    void Perform();
    [[nodiscard]] int runningCount() const { return static_cast<int>(mRunning.size()); }

private:
    void *mMulti = nullptr;
    std::vector<std::shared_ptr<CurlTransfer>> mRunning;
    std::vector<std::shared_ptr<CurlTransfer>> mRefused;
};

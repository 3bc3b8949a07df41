#pragma once
// The native-exception hook: while an instance exists, std::terminate (an exception thrown
// where nothing can catch it, a throw out of a noexcept function or a thread body, a second
// throw during unwinding) raises Event_GotException in the thread that terminates. The process
// is ended with exit code 1 when the handler returns; a terminate inside the handler itself
// ends it at once, also with code 1.
//
// The hook is process-wide: the newest instance receives the event; destroying it puts the
// previous terminate handler back.

#include <exception>

class GlobalExceptionHandler {
public:
    GlobalExceptionHandler();
    virtual ~GlobalExceptionHandler();
    GlobalExceptionHandler(const GlobalExceptionHandler &) = delete;
    GlobalExceptionHandler &operator=(const GlobalExceptionHandler &) = delete;

protected:
    // Runs in the terminating thread, with the terminating exception (if any) current.
    virtual void Event_GotException() = 0;

private:
    [[noreturn]] static void onTerminate();
    std::terminate_handler mPrevious = nullptr;
    GlobalExceptionHandler *mPreviousInstance = nullptr;
};

#pragma once
// The hook for fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT): while an instance
// exists, such a signal raises Event_GotException in the thread that received it, with
// ExceptionName and ExceptionAddress describing it. The main thread's handler runs on an
// alternate stack of its own, so a stack overflow can still be reported.
//
// When the handler returns, the default action is restored and the signal raised again, so the
// process ends by that signal: returning from a SIGSEGV handler would only run the faulting
// instruction again. As process 1 of a PID namespace, where that raise is dropped, it exits with
// 128 + the signal instead. A second fatal signal while a handler runs gets the default action at
// once.
//
// Process-wide: the newest instance receives the event; installing it a second time reuses the
// alternate stack.

#include <QString>
#include <QtGlobal>

class FatalSignalHandler {
public:
    FatalSignalHandler();
    virtual ~FatalSignalHandler();
    FatalSignalHandler(const FatalSignalHandler &) = delete;
    FatalSignalHandler &operator=(const FatalSignalHandler &) = delete;

    // While the event runs: the signal's name ("SIGSEGV") and the code address it came from.
    [[nodiscard]] QString ExceptionName() const;
    [[nodiscard]] quint64 ExceptionAddress() const { return mAddress; }

    // The signals this hook takes.
    [[nodiscard]] static const int *hookedSignals(int &count);
    // The signal being handled (0 outside the event).
    [[nodiscard]] int signalNumberNow() const { return mSignalNumber; }
    // Restores the default action of the signal and raises it in the calling thread: the
    // process ends by that signal, or, where the raise is dropped (process 1 of a PID
    // namespace), exits with 128 + the signal. Never returns. For a handler that finished its
    // report on another thread.
    [[noreturn]] static void dieBySignal(int signalNumber);

protected:
    // The result is the hook's: the signal is raised again whatever it is.
    virtual int Event_GotException() = 0;

private:
    static void onSignal(int signalNumber, void *info, void *context);
    static void installOnce();
    int mSignalNumber = 0;
    quint64 mAddress = 0;
    FatalSignalHandler *mPreviousInstance = nullptr;
};

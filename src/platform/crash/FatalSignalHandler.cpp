#include "platform/crash/FatalSignalHandler.h"

#include "platform/crash/CrashExit.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>

namespace {
std::atomic<FatalSignalHandler *> current{nullptr};
std::atomic<bool> inHandler{false};
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// The report window runs its event loop on this stack: the default SIGSTKSZ is far too small.
constexpr size_t kAltStackBytes = 8u * 1024u * 1024u;

} // namespace

void FatalSignalHandler::dieBySignal(int signalNumber)
{
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signalNumber);
    // Still here: the process is process 1 of its PID namespace (a container, a sandbox), whose
    // own signals the kernel drops while their action is the default one. It ends with the code
    // a death by the signal gives elsewhere, as a shell reports it.
    CrashExit::exitProcess(128 + signalNumber);
}

namespace {
quint64 codeAddress(void *info, void *context)
{
#if defined(__x86_64__)
    if (context)
        return static_cast<quint64>(static_cast<ucontext_t *>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context)
        return static_cast<quint64>(static_cast<ucontext_t *>(context)->uc_mcontext.pc);
#endif
    return info ? reinterpret_cast<quint64>(static_cast<siginfo_t *>(info)->si_addr) : 0;
}
} // namespace

FatalSignalHandler::FatalSignalHandler()
{
    installOnce();
    mPreviousInstance = current.exchange(this);
}

FatalSignalHandler::~FatalSignalHandler()
{
    FatalSignalHandler *self = this;
    current.compare_exchange_strong(self, mPreviousInstance);
}

const int *FatalSignalHandler::hookedSignals(int &count)
{
    count = static_cast<int>(std::size(kSignals));
    return kSignals;
}

QString FatalSignalHandler::ExceptionName() const
{
    switch (mSignalNumber) {
    case SIGSEGV:
        return QStringLiteral("SIGSEGV");
    case SIGBUS:
        return QStringLiteral("SIGBUS");
    case SIGILL:
        return QStringLiteral("SIGILL");
    case SIGFPE:
        return QStringLiteral("SIGFPE");
    case SIGABRT:
        return QStringLiteral("SIGABRT");
    default:
        return QStringLiteral("signal %1").arg(mSignalNumber);
    }
}

void FatalSignalHandler::installOnce()
{
    static const bool installed = [] {
        // The stack is mapped once for the life of the process and never unmapped.
        void *stackMemory =
            mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (stackMemory != MAP_FAILED) {
            stack_t alternate{};
            alternate.ss_sp = stackMemory;
            alternate.ss_size = kAltStackBytes;
            alternate.ss_flags = 0;
            sigaltstack(&alternate, nullptr);
        }
        struct sigaction action {};
        action.sa_sigaction = [](int signalNumber, siginfo_t *info, void *context) {
            onSignal(signalNumber, info, context);
        };
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND: the same signal again during the report gets the default action.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
        for (int signalNumber : kSignals)
            sigaction(signalNumber, &action, nullptr);
        return true;
    }();
    Q_UNUSED(installed);
}

void FatalSignalHandler::onSignal(int signalNumber, void *info, void *context)
{
    FatalSignalHandler *handler = current.load();
    if (!handler || inHandler.exchange(true))
        dieBySignal(signalNumber);
    handler->mSignalNumber = signalNumber;
    handler->mAddress = codeAddress(info, context);
    handler->Event_GotException();
    dieBySignal(signalNumber);
}

#pragma once
// "This test cannot run here": what a test function needs is missing on this machine (a tool, a
// display, a state of the machine such as no other copy of the program running). It is never a
// pass: under CI=true the function fails, since scripts/install-deps --test installs everything
// the tests need and CI runs nothing else; elsewhere the function stops, the others still run,
// and the executable exits 77, which CTest reports as skipped (SKIP_RETURN_CODE). A test that
// uses GLINTAR_CANNOT_RUN ends with one of the GLINTAR_TEST_*MAIN lines below (or returns
// GlintarTest::exitCode(QTest::qExec(...)) from its own main).
//
// A QSKIP alone would leave the executable passing, as if everything had been checked.

#include <QByteArray>
#include <QtGlobal>
#include <QtTest>

#include <unistd.h>

namespace GlintarTest {

inline bool underCi()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

// Set once a test function of this run could not run.
inline bool &someTestCouldNotRun()
{
    static bool couldNot = false;
    return couldNot;
}

// The executable's exit code from QTest::qExec's result: 77 when every test that ran passed but
// one could not run here.
inline int exitCode(int qExecResult)
{
    return qExecResult == 0 && someTestCouldNotRun() ? 77 : qExecResult;
}

} // namespace GlintarTest

// Ends the current test function as one that cannot run here (why: a const char * naming what is
// missing and what installs it).
#define GLINTAR_CANNOT_RUN(why)                                                                              \
    do {                                                                                                     \
        const QByteArray glintarWhy_ = QByteArray("cannot run here: ") + QByteArray(why);                    \
        if (GlintarTest::underCi())                                                                          \
            QFAIL((glintarWhy_ + "; failing because CI=true").constData());                                  \
        GlintarTest::someTestCouldNotRun() = true;                                                           \
        QSKIP(glintarWhy_.constData());                                                                      \
    } while (false)

// Ends the current test function as one that needs root (to give a file, a link or a folder to
// another user). A normal user's run cannot have that, CI's included: there the function is
// skipped, also under CI=true. As root it is one that cannot run here, as above, since what root
// may do should have worked.
#define GLINTAR_NEEDS_ROOT(why)                                                                              \
    do {                                                                                                     \
        if (::geteuid() == 0)                                                                                \
            GLINTAR_CANNOT_RUN(why);                                                                         \
        GlintarTest::someTestCouldNotRun() = true;                                                           \
        QSKIP((QByteArray("needs root: ") + QByteArray(why)).constData());                                   \
    } while (false)

// QTEST_MAIN and its kin, with the exit code above.
#define GLINTAR_TEST_MAIN_WITH(TestObject, ...)                                                              \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return GlintarTest::exitCode(QTest::qExec(&tc, argc, argv));                                         \
    }
#define GLINTAR_TEST_MAIN(TestObject) GLINTAR_TEST_MAIN_WITH(TestObject, QTEST_MAIN_SETUP())
#define GLINTAR_TEST_GUILESS_MAIN(TestObject)                                                                \
    GLINTAR_TEST_MAIN_WITH(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define GLINTAR_TEST_APPLESS_MAIN(TestObject) GLINTAR_TEST_MAIN_WITH(TestObject)

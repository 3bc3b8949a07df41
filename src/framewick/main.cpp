#include "framewick/FramewickMain.h"
#include "framewick/ipc/GlintarIPC.h"

#include <QByteArray>

int main(int argc, char *argv[])
{
    fw::GlintarIPC::Options options;
    // FRAMEWICK_HTTP_PORT moves the control page off 5201 (tests run beside a real one).
    const QByteArray port = qgetenv("FRAMEWICK_HTTP_PORT");
    bool ok = false;
    const uint value = port.toUInt(&ok);
    if (ok && value <= 65535)
        options.httpPort = static_cast<quint16>(value);
    fw::GlintarIPC ipc(options);
    return fw::runFramewick(argc, argv, &ipc);
}

#pragma once
// The serial ports of this machine, from the kernel's list of terminals.
#include <QStringList>

namespace shell {

// Device paths such as /dev/ttyS0, in natural order (ttyS2 before ttyS10).
// Only terminals backed by a device count (no virtual consoles or
// pseudo-terminals), and a UART slot whose driver found no port (type 0) is left out.
QStringList SerialPortDevices();

} // namespace shell

// The shared classes above the company library, which only the launcher may name: the shell
// (KyApplication) and the system utilities (KyS). Their makers are given to the company library,
// which stores their objects in the shared context with the others when the application starts.
#pragma once

namespace ky {

// Gives the company library the makers of the shell's and the system utilities' objects (one
// object of each, made on first use and kept until the process ends). Called before the
// application's public class starts; calling it again changes nothing.
void InstalleClassesPartagees();

}  // namespace ky

// Windows of the viewer subsystem.

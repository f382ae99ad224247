// Windows of the process subsystem.

// Windows of the extract subsystem.

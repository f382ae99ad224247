// Windows of the corpus subsystem.

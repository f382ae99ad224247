// Engine of the process subsystem (its sources are added as they are written).

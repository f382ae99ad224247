// Engine of the extract subsystem (its sources are added as they are written).

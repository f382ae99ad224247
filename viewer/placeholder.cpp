// Engine of the viewer subsystem (its sources are added as they are written).

// Engine of the corpus subsystem (its sources are added as they are written).

// Source of targets whose folder holds no code yet.

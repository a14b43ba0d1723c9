// Anchor of the volume library; its sources are listed by src/volumes and src/platform.

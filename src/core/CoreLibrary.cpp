// Anchor of the core library; its sources are listed by src/core.

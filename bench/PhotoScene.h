#pragma once

#include <QImage>
#include <QSize>

// A landscape of sky, ground and `shapes` soft-coloured blobs, drawn the same for the same seed:
// what a camera's photo gives an encoder and a scaler to do, without shipping photos.
QImage photoScene(QSize size, int shapes, quint32 seed);

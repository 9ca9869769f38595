// Shared by the platform suites: pictures made to order, a GIF read back by giflib (a peer,
// not our reader), and what a folder holds.
#pragma once

#include <QImage>
#include <QList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/corpus.h"
#include "tests/support/gif_builder.h"
#include "tests/support/giflib_decoder.h"

namespace platform_tests {

using testing_support::Bytes;

// An 8-bit palettised picture; index(x, y) gives each pixel.
QImage IndexedImage(int width, int height, const QList<QRgb>& table, const std::function<int(int, int)>& index);
// `count` distinct opaque colours, spread over the cube, in a fixed pseudo-random order.
QList<QRgb> DistinctColours(int count, unsigned seed = 1);
// A true-colour picture whose pixels are drawn from `colours` at random.
QImage ColourfulImage(int width, int height, const QList<QRgb>& colours, unsigned seed = 1);

// The bytes of a 64 x 64 PNG whose compressed rows are damaged (their checksum no longer
// matches): Qt's reader refuses it, after libpng has printed its own error line.
Bytes DamagedPng();

// A saved GIF read back by giflib; its table entries are QRgb values.
using testing_support::DecodeFileWithGiflib;
using testing_support::GiflibImage;

// The colour at every pixel, opaque, top row first.
std::vector<QRgb> Colours(const QImage& image);
std::vector<QRgb> Colours(const GiflibImage& image);

using testing_support::FolderEntries;

}  // namespace platform_tests

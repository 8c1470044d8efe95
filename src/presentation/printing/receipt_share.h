#pragma once

#include <vector>

#include <QString>

#include "core/printing/print_blocks.h"

// The receipt's "share", the same on the sale screen and the order detail: the receipt's blocks
// drawn on a box 400 pixels wide (10 pixels of margin left and right, 20 above and below) and
// written as "order-<milliseconds since the epoch>.png" into the documents folder, then opened
// with its default application. A picture that cannot be written is said with a toast. The
// file's path, or empty when it was not written.
QString shareReceiptPicture(const std::vector<PrintBlock>& blocks);

#pragma once

#include <QPixmap>

// Two keys on a ring, drawn at the given size on a transparent background.
QPixmap KeysIcon(int size);

#pragma once
// The server readers give received bodies and quotes emoji presentation with the one
// VeltoEmoji of the words module, which the kit's text fields share.
#include "words/src/velto_emoji.h"

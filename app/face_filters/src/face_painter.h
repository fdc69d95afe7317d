#pragma once
// Draws a face look over one face of a picture, in the face's own frame, so every look turns and
// scales with the face. FacePicture calls it once per found face; the tray's thumbnails draw it
// over the cartoon face of paintSampleFace.
#include "face_filters/src/face_look.h"
#include "face_filters/src/face_shape.h"

class QPainter;

namespace velto {

// `time` animates the googly eyes, the love hearts and the cat's whiskers; 0 gives their still pose.
void paintFaceLook(QPainter& canvas, const FaceShape& shape, const FaceLook& look, double time = 0);
// A simple cartoon face: skin, hair, eyes, brows, nose and lips.
void paintSampleFace(QPainter& canvas, const FaceShape& shape);

}  // namespace velto

#pragma once
// The pictures of the windows, drawn by the program (no image files): the banner, the bottom
// bar, the link icons, the link images and the dialog backgrounds.

#include <QRect>

class QPainter;

namespace servoprog::app::artwork {

void banner(QPainter& p, const QRect& r);     // img1: top banner of the main window
void bottomBar(QPainter& p, const QRect& r);  // img2: bottom bar of the main window
// imgConn / imgNoConn: a plug, green when the card is connected, grey and struck through in red
// when it is not.
void linkIcon(QPainter& p, const QRect& r, bool connected);
// The link images. Image1 and img7 reach down into the bottom bar: they draw only there.
void productLink(QPainter& p, const QRect& r);   // Image1
void projectLink(QPainter& p, const QRect& r);   // img7
void documentIcon(QPainter& p, const QRect& r);  // imgPDF
void productPlate(QPainter& p, const QRect& r);  // img8, on the first parameter page
// The servo horn mark of the product, centred in r.
void servoMark(QPainter& p, const QRectF& r);
// TForm2's background picture.
void dialogBackground(QPainter& p, const QRect& r);

}  // namespace servoprog::app::artwork

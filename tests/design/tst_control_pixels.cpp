#include "test_main.h"
class Placeholder : public QObject { Q_OBJECT };
VESK_TEST_MAIN(Placeholder)
#include "tst_control_pixels.moc"

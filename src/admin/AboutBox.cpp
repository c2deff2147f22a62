#include "admin/AboutBox.h"

AboutTexts AboutTextsFor(TServiceMode mode) {
    // The member-card mode shows its own service title too, where nothing else is set.
    const std::string title = InfoOf(mode).title;
    return {"关于 " + title,  title,           "版本 " DOORLOCK_VERSION, DOORLOCK_COPYRIGHT,
            DOORLOCK_COMPANY, DOORLOCK_VERSION};
}

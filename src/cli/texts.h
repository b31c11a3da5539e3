// The translation context of kxctl's messages (the window's translation file holds them).
#pragma once

#include <QCoreApplication>

namespace kx::cli {

struct Kxctl {
    Q_DECLARE_TR_FUNCTIONS(Kxctl)
};

} // namespace kx::cli

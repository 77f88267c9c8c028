#pragma once

#include "app/Anwendung.h"
#include "support/FakeLink.h"

#include <QString>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace qxr::test {

// A start as the program makes it, on a platform that lists COM1 and the
// given numbers: the port opens what that platform has, the window shows.
// plattform, when given, gets the new platform (it belongs to the window).
inline std::unique_ptr<ui::Anwendung> fensterStarten(FakeSerialPort& port, const QString& einstellungen,
                                                     const std::vector<unsigned>& weitere = {},
                                                     FakePlattform** plattform = nullptr)
{
    auto p = std::make_unique<FakePlattform>(port);
    p->portEintragen(1, "fake:COM1");
    for (unsigned n : weitere)
        p->portEintragen(n, "fake:COM" + std::to_string(n));
    FakePlattform* neu = p.get();
    if (plattform != nullptr)
        *plattform = neu;
    port.oeffenbar = [neu](const std::string& g) { return neu->oeffenbar(g); };
    auto app = std::make_unique<ui::Anwendung>(std::move(p), einstellungen);
    app->form1().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&app->form1()));
    return app;
}

} // namespace qxr::test

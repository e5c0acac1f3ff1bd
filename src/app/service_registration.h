#pragma once

#include <QCoroTask>

class ServiceRegistry;

// Registers AppConfig and the six services, then completes when AppConfig is ready.
QCoro::Task<> registerServices(ServiceRegistry &registry);

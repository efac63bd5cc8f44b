#pragma once
// The SAP connectivity over RFC for the repository settings and the SAP extractors: the connection that
// the settings' checks open (the repository wizard's "Test Connection" among them) and the connect and
// call hooks of the extraction's RFC route, all over the RFC client's connection and function components.
#include <QString>

// Installs the connection factory of the repository settings and the extraction's RFC hooks. The RFC
// library is loaded only when a connection is first made.
void InstallSAPRFCConnectivity();

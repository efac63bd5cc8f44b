// The settings and data this executable's tests write (the password key file among them) stay in a temporary
// folder, as in the foundation's.
#include "../foundation/TestSettingsEnvironment.cpp"

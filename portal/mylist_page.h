#pragma once

class ClientAddress;
class GuardedServer;
class PortalDatabase;
class MylistSessions;

// The web page "mylist": a user signs in with the device's MAC address and device key, then lists, adds
// and deletes the device's playlists and sets the parental PIN.
// `clients` tells the address each visitor comes from.
void registerMylistPage(GuardedServer &server, PortalDatabase &database, MylistSessions &sessions,
                        const ClientAddress &clients);

// Test support lives beside this file: local fake servers and D-Bus services.

#pragma once

#include <chrono>

class QObject;

// The few threads https exchanges run on, so that the TLS work of a
// handshake (the key exchange, the certificate chain's signatures) never
// runs on the thread of the event loop that polls the receivers and takes
// the quit.
//
// The threads are started on the first https request, so that loading the TLS
// client (TlsModule) and the TLS library stays off start-up's way; each
// exchange goes to the thread with the fewest exchanges. threadCount is enough
// because what a server can make one connection cost is bounded: no
// finite-field Diffie-Hellman and no second handshake (TlsOffer,
// TlsTrafficWatch); a chain of at most TlsChainCheck::maxIntermediates
// certificates, whose signatures cost a few milliseconds each however the
// server picks its keys (about 6 ms for the dearest, a 3,072-bit key with as
// long a public exponent), and whose name constraints cost at most
// TlsChainCheck::maxNameComparisons comparisons (about 40 ms); and records that
// carry no page, at most TlsTrafficWatch::extraBytes of them. A hostile
// receiver polled every second then holds a thread for about a tenth of the
// time at the most; an exchange that waits behind a busy one is only late, and
// the event loop is never held.
//
// A thread may be inside a single computation that cannot be interrupted
// when the program quits. stop() waits for the threads at most a short
// bound; the program then ends without waiting further (see main), and
// never destroys a thread that is still running.
class TlsThreads
{
public:
    static constexpr int threadCount = 4;
    // How long the quit waits for a busy thread to finish its computation:
    // more than an idle thread needs to end its event loop, well within
    // the second a quit may take.
    static constexpr std::chrono::milliseconds quitBound{250};

    // Moves object (with no parent, not yet started) to the least loaded
    // thread, starting the threads first if need be. It counts against that
    // thread until it is destroyed.
    static void place(QObject &object);
    // Deletes, on their threads, the objects let go with deleteLater before
    // this call, and on this thread too: sockets closed there are closed
    // when it returns. For a test's end; waits for a busy thread.
    static void drain();
    // Asks the threads to end and waits for them at most bound; true when
    // every one has ended (or none was started). Threads that ended are
    // gone; later requests start new ones.
    static bool stop(std::chrono::milliseconds bound);
    // What main does once its event loop has returned with status: stops the
    // threads within quitBound and returns status, or, when one is still
    // busy, ends the process at once with status (stdio flushed first), so
    // that neither Qt's static destructors nor OpenSSL's own clean-up run
    // while that thread may still use what they free.
    static int stopOrEndProcess(int status);
    // Objects placed and not yet destroyed, over all threads.
    static int load();
};

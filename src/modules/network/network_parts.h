#pragma once

#include <chrono>
#include <memory>

class Connectivity;
class HttpTransport;
class NetworkPrinterConnector;
class PictureFetcher;

// The parts of the network module, each over Qt Network; network_module.cpp hands them out.
std::unique_ptr<HttpTransport> makeQtHttpTransport();
std::unique_ptr<PictureFetcher> makeQtPictureFetcher();
std::unique_ptr<Connectivity> makeInformationConnectivity();
std::unique_ptr<NetworkPrinterConnector> makeTcpSocketPrinter(
    std::chrono::milliseconds connectTimeout, std::chrono::milliseconds stallTimeout);
